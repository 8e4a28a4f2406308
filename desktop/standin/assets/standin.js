// Stand-in page embedded until the front end's build exists: shows that the window, the app
// origin and the host object work.
const root = document.getElementById("root");
const host = window.__VELMORANT_HOST__;
const box = document.createElement("main");
box.style.cssText =
  "min-height:100vh;display:flex;flex-direction:column;align-items:center;justify-content:center;" +
  "gap:20px;background:#08090a;color:#e1e4ea;font-family:Segoe UI,Arial,sans-serif";
const title = document.createElement("h1");
title.textContent = "VELMORANT";
title.style.cssText = "font-size:32px;font-weight:500;letter-spacing:8px;margin:0";
const line = document.createElement("p");
line.id = "standin-status";
line.style.cssText = "font-size:16px;color:#a0afc3";
line.textContent = host && window.__VELMORANT_DESKTOP__ ? "Desktop host ready" : "Desktop host missing";
box.append(title, line);
root.replaceChildren(box);
if (host) {
  host.invoke("plugin:app|version").then(
    (v) => { line.textContent = "Desktop host ready, version " + v; },
    () => {});
}
