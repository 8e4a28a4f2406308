// A sample of marked-up elements placed inside the page's root, for reading computed styles of
// the built style sheet: a card, a sidebar beside a main column with a technical value, and a
// password-gated button carrying conflicting classes and inline colours.

import { By, type WebDriver } from "selenium-webdriver";

const SAMPLE = `
  <div data-sample="layout" class="flex" style="width: 800px">
    <aside data-sample="aside" class="qor-neon-sidebar bg-card border-r" style="width: 200px">
      <div></div>
      <nav><a data-sample="link" href="#sample">Overview</a></nav>
      <span data-sample="technical" class="technical-value">bc1qexampleaddress0</span>
    </aside>
    <main class="flex-1">
      <div data-sample="card" class="bg-card border rounded-xl">card</div>
      <button data-sample="policy" data-password-policy="true" disabled
        class="bg-primary text-primary-foreground border border-primary hover:bg-primary/90 disabled:opacity-50"
        style="background: rgb(255, 0, 0); color: rgb(255, 0, 0); opacity: 0.2">Continue</button>
    </main>
  </div>`;

export interface StyleSample {
  /** Computed style properties of a sample part (or of its pseudo-element). */
  read(part: string, properties: string[], pseudo?: string): Promise<Record<string, string>>;
  /** The part's box relative to the layout row. */
  box(part: string): Promise<{ left: number; right: number; rowLeft: number; rowRight: number }>;
  /** Sets or clears the class "dark", the body's data-theme and the document direction. */
  setDocument(options: { dark?: boolean; dataTheme?: string | null; dir?: "ltr" | "rtl" }): Promise<void>;
  setDisabled(part: string, disabled: boolean): Promise<void>;
  /** Moves the pointer over the part. */
  hover(part: string): Promise<void>;
  /** Waits until the properties read as expected (transitions may run in between). */
  waitFor(part: string, expected: Record<string, string>): Promise<Record<string, string>>;
  /** Waits until a property of the part (or its pseudo-element) satisfies the test; answers the last value read. */
  waitUntil(part: string, property: string, test: (value: string) => boolean, pseudo?: string): Promise<string>;
  remove(): Promise<void>;
}

export async function placeStyleSample(driver: WebDriver): Promise<StyleSample> {
  await driver.executeScript(
    `const holder = document.createElement("div"); holder.id = "style-sample"; holder.innerHTML = arguments[0];
     document.getElementById("root").appendChild(holder);`,
    SAMPLE,
  );
  const read = (part: string, properties: string[], pseudo?: string) =>
    driver.executeScript<Record<string, string>>(
      `const style = getComputedStyle(document.querySelector('[data-sample="' + arguments[0] + '"]'), arguments[2]);
       return Object.fromEntries(arguments[1].map((name) => [name, style.getPropertyValue(name).trim()]));`,
      part,
      properties,
      pseudo ?? null,
    );
  return {
    read,
    box: (part) =>
      driver.executeScript(
        `const r = document.querySelector('[data-sample="' + arguments[0] + '"]').getBoundingClientRect();
         const row = document.querySelector('[data-sample="layout"]').getBoundingClientRect();
         return { left: r.left, right: r.right, rowLeft: row.left, rowRight: row.right };`,
        part,
      ),
    setDocument: async ({ dark, dataTheme, dir }) => {
      await driver.executeScript(
        `const [dark, dataTheme, dir] = arguments; const html = document.documentElement;
         if (dark !== null) html.classList.toggle("dark", dark);
         if (dataTheme === null) document.body.removeAttribute("data-theme");
         else if (dataTheme !== undefined) document.body.setAttribute("data-theme", dataTheme);
         if (dir !== null) html.setAttribute("dir", dir);`,
        dark ?? null,
        dataTheme,
        dir ?? null,
      );
    },
    hover: async (part) => {
      const element = await driver.findElement(By.css(`[data-sample="${part}"]`));
      await driver.executeScript(`arguments[0].scrollIntoView({ block: "center" });`, element);
      await driver.actions().move({ origin: element }).perform();
    },
    setDisabled: async (part, disabled) => {
      await driver.executeScript(
        `document.querySelector('[data-sample="' + arguments[0] + '"]').disabled = arguments[1];`,
        part,
        disabled,
      );
    },
    waitFor: async (part, expected) => {
      const deadline = Date.now() + 60_000;
      let actual: Record<string, string> = {};
      while (Date.now() < deadline) {
        actual = await read(part, Object.keys(expected));
        if (Object.entries(expected).every(([name, value]) => actual[name] === value)) break;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return actual;
    },
    waitUntil: async (part, property, test, pseudo) => {
      const deadline = Date.now() + 60_000;
      let value = "";
      while (Date.now() < deadline) {
        value = (await read(part, [property], pseudo))[property] ?? "";
        if (test(value)) break;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return value;
    },
    remove: async () => {
      await driver.executeScript(`document.getElementById("style-sample")?.remove();`);
    },
  };
}
