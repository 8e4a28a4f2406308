// The screen shown while the application loads, and instead of it when loading fails. Built with
// plain DOM calls and inline styles so it needs neither the UI framework nor the style sheet.

export type BootScreenForm = "initializing" | "failed";

export const BOOT_INITIALIZING_TEXT = "Initializing Velmorant...";
export const BOOT_FAILED_TEXT = "Velmorant could not initialize correctly. Please restart the application.";
export const BOOT_RESTART_LABEL = "Restart Velmorant";

export function showBootScreen(doc: Document, form: BootScreenForm, reload: () => void): void {
  const root = doc.getElementById("root");
  if (root === null) return;

  const screen = doc.createElement("div");
  Object.assign(screen.style, {
    minHeight: "100vh",
    boxSizing: "border-box",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    justifyContent: "center",
    background: "#08090a",
    color: "#e1e4ea",
    fontFamily: "Segoe UI,Arial,sans-serif",
    gap: "20px",
    padding: "32px",
    textAlign: "center",
  });

  const heading = doc.createElement("h1");
  heading.textContent = "VELMORANT";
  Object.assign(heading.style, { margin: "0", fontSize: "32px", fontWeight: "500", letterSpacing: "8px" });

  const message = doc.createElement("p");
  message.textContent = form === "failed" ? BOOT_FAILED_TEXT : BOOT_INITIALIZING_TEXT;
  Object.assign(message.style, { margin: "0", fontSize: "16px", color: "#a0afc3", maxWidth: "460px" });

  screen.append(heading, message);

  if (form === "failed") {
    const restart = doc.createElement("button");
    restart.type = "button";
    restart.textContent = BOOT_RESTART_LABEL;
    Object.assign(restart.style, {
      background: "#2459c4",
      color: "#ffffff",
      border: "1px solid #4679df",
      borderRadius: "7px",
      padding: "12px 36px",
      fontSize: "16px",
      cursor: "pointer",
    });
    restart.addEventListener("click", () => reload());
    screen.append(restart);
  }

  root.replaceChildren(screen);
}
