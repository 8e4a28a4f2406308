#pragma once
// The page's script dialogs (alert, confirm, prompt and the leave-page question) as WebKit draws
// them inside the view, titled with the program's name: WebKit's own title is "JavaScript - "
// followed by the page's address, which says nothing to the user. Main thread only.
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace velmorant::host {

// Every script dialog of the view from now on carries this title.
void title_script_dialogs(WebKitWebView* view, std::string title);

}  // namespace velmorant::host
