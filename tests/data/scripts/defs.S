#RULE_ETC
name,1,2 ;; trailing
Name,1,2
	tabbed	line
// dropped? no: kept as empty? 
; dropped
URL http://x.y//z
