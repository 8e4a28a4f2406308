#pragma once
// The reason a start stopped, in a small dialog of the program's own: a program started from a
// menu has no terminal, so without it nothing would seem to happen. Main thread only.
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace velmorant::host {

// A modal error message titled with the program's name, the reason as its text (made valid
// UTF-8, selectable so it can be copied) and one Close button. GTK must be initialised; the
// caller destroys the widget.
GtkWidget* startup_failure_dialog(std::string_view title, std::string_view reason);

// Shows that dialog and waits until it is closed, when GTK can open a display; otherwise does
// nothing. Answers whether it was shown.
bool show_startup_failure(std::string_view title, std::string_view reason);

}  // namespace velmorant::host
