; Title: count the visits, then start the story.
!V10 = V10 + 1
@BG S000
@JMP story
