#!/usr/bin/env python3
"""Writes the demo's play-through input files (the headless --events form)
beside this script. Every step waits for the game ("next"); text is clicked
at places that are empty on the screen that comes next, so a click too many
is harmless. SHOTS/ stands for the folder the test's pictures go to. Run it
again after the demo's story changes where its pictures are taken."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE_START, TITLE_LOAD = (512, 377), (512, 481)
NAME_OK = (632, 431)            # also empty in the keeper's room
DRAWER, CHEST, DOOR = (504, 419), (750, 496), (960, 320)
CHOICE = {"akari": (512, 258), "genzo": (512, 326)}
ATTACK4, FINISH = (510, 260), (440, 60)
SAVE_BUTTON, FIRST_SLOT, SCREEN_CLOSE, YES = (680, 741), (274, 158), (952, 712), (392, 431)


class Events:
    def __init__(self, comment):
        self.lines = ["# " + l for l in comment.strip().splitlines()]

    def __call__(self, line):
        self.lines.append(line)

    def move(self, at):
        self(f"next move {at[0]} {at[1]}")

    def clicks(self, n, shots=None, every=10):
        for i in range(n):
            if shots and i in shots:
                self(f"next shot SHOTS/{shots[i]}.png")
            self(f"next+{every} click left" if every != 0 else "next click left")

    def click_at(self, at):
        self.move(at)
        self("next click left")

    def shot(self, name):
        self(f"next shot SHOTS/{name}.png")

    def write(self, name):
        with open(os.path.join(HERE, name), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def start(e, pages=70):
    e.shot("title")
    e.click_at(TITLE_START)
    e("# Chapter 1 (the name entry's OK button lies under the same place) and")
    e("# chapter 2 up to the keeper's room.")
    e.move(NAME_OK)
    e.clicks(pages, {6: "harbour"}, every=0)


def room_and_choice(e, choice):
    e.shot("room")
    e("# The room: the drawer (the key), the chest (the shard), the door.")
    e.move(DRAWER)
    e.clicks(3, every=0)
    e.move(CHEST)
    e.clicks(4, every=0)
    e.move(DOOR)
    e.clicks(40, every=0)
    e.shot("choice")
    e.click_at(CHOICE[choice])
    e.move(DOOR)


def battle_and_end(e, win, ending_at):
    e.clicks(110, every=0)
    e.shot("battle")
    if win:
        e("# The battle, won: attack 4 as the gauge fills, then the finishing blow;")
        e("# the clicks after it read chapters 4 and 5.")
        e.move(ATTACK4)
        e.clicks(60)
        e.move(FINISH)
        e.clicks(40, {ending_at: "ending"})
        e.move(DOOR)
        e.clicks(120, every=0)
    else:
        e("# The battle, lost: no order is given; the fog shade wins in about 1700")
        e("# frames (text clicks would be taken by the battle meanwhile).")
        e("next+1900 move 960 320")
        e.clicks(160, {ending_at: "ending"}, every=0)
    e.shot("title_again")


def whole_play(name, comment, choice, win, ending_at):
    e = Events(comment)
    start(e)
    room_and_choice(e, choice)
    battle_and_end(e, win, ending_at)
    e.write(name)


def main():
    whole_play("climb_and_win.events", "The demo from the title to the staff roll and back: Akari's way up the\n"
               "tower, the battle won.", "akari", True, 30)
    whole_play("help_and_lose.events", "The demo from the title to the staff roll and back: Genzo's machine\n"
               "room, the battle lost.", "genzo", False, 10)

    e = Events("The demo from the title into chapter 1, saved in the first slot of the\n"
               "save screen; the run ends there.")
    start(e, 16)
    e.shot("before_save")
    e.click_at(SAVE_BUTTON)
    e.click_at(FIRST_SLOT)
    e.shot("saved")
    e.click_at(SCREEN_CLOSE)
    e.write("save_in_chapter_1.events")

    e = Events("A new run loads the first slot from the title's load button and plays\n"
               "on to the end (the room, Akari's way, the battle won).")
    e.shot("title")
    for at in (TITLE_LOAD, FIRST_SLOT, YES):
        e.click_at(at)
    e.shot("loaded")
    e.move(NAME_OK)
    e.clicks(70, every=0)
    room_and_choice(e, "akari")
    battle_and_end(e, True, 30)
    e.write("load_and_finish.events")


if __name__ == "__main__":
    main()
