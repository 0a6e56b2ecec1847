; The first script the engine runs, once the configuration, the system
; definitions (_system, _sys_mes) and the settings have been read: put the
; engine in title mode and show the title.
@TITLEMODE 1
@JMP stitle
