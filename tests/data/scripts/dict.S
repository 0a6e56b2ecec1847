#RULE_DIC
first

second
