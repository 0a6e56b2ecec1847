; Placeholder until the story arrives: back to the title.
@JMP stitle
