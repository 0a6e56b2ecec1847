; global macros of the test corpus
#HERO 太郎
#ROOM	room01
