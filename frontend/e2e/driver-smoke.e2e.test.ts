// Checks the WebDriver plumbing alone against the driver's default browser; runs only on request.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openSession, type DriverSession } from "./driver";

describe.skipIf(process.env.VELMORANT_E2E_SMOKE !== "1")("WebKitWebDriver plumbing", () => {
  let session: DriverSession;
  beforeAll(async () => {
    session = await openSession();
  });
  afterAll(async () => {
    await session?.close();
  });

  it("opens a page and runs a script in it", async () => {
    await session.driver.get("data:text/html,<title>probe</title><p id=x>hello</p>");
    expect(await session.driver.getTitle()).toBe("probe");
    const value = await session.driver.executeAsyncScript<string>(
      "const done = arguments[arguments.length - 1]; Promise.resolve(document.getElementById('x').textContent).then(done);",
    );
    expect(value).toBe("hello");
    expect((await session.driver.takeScreenshot()).length).toBeGreaterThan(100);
  });
});
