#pragma once
// The message boxes that the toolkit's own dialogs show by themselves: the
// folder chooser's "You may only select folders" (a file's path typed into
// its location field), "The folder could not be created", "The folder
// contents could not be displayed". The chooser runs their loop itself, so no
// record of the program's lists them, and the chooser's modal loop cannot
// return while one is up: a close that ends the chooser (an end signal) has
// to answer them too.
#include <vector>

class wxDialog;

class ToolkitBoxes {
  public:
    // Answers every such box on the screen as its close button would: each
    // shown dialog of the toolkit that is neither one of the program's
    // top-level windows nor one of `ours`, its open modal dialogs (the folder
    // chooser and the program's message boxes are not listed among the
    // top-level windows). A box's loop returns once control is back in it.
    static void AnswerAsClosed(const std::vector<wxDialog*>& ours);
};
