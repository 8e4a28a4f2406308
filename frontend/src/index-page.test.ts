// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const DESCRIPTION =
  "Velmorant Wallet test environment for clearly separated External Bitcoin and Velmorant Private transfer workflows.";

function page(): Document {
  const html = readFileSync(resolve(__dirname, "../index.html"), "utf8");
  return new DOMParser().parseFromString(html, "text/html");
}

function meta(doc: Document, selector: string): string | null {
  return doc.querySelector(`meta[${selector}]`)?.getAttribute("content") ?? null;
}

describe("index page", () => {
  it("has the document settings, texts and tags of the wallet page", () => {
    const doc = page();
    expect(doc.documentElement.lang).toBe("en");
    expect(doc.documentElement.getAttribute("style")).toContain("#08090a");
    expect(doc.querySelector("meta[charset]")?.getAttribute("charset")).toBe("UTF-8");
    expect(meta(doc, 'name="viewport"')).toBe("width=device-width, initial-scale=1.0, maximum-scale=1");
    expect(doc.title).toBe("Velmorant Wallet");
    expect(meta(doc, 'name="description"')).toBe(DESCRIPTION);
    expect(meta(doc, 'property="og:title"')).toBe("Velmorant Wallet");
    expect(meta(doc, 'property="og:description"')).toBe(DESCRIPTION);
    expect(meta(doc, 'property="og:type"')).toBe("website");
    expect(meta(doc, 'name="twitter:card"')).toBe("summary_large_image");
    expect(meta(doc, 'name="twitter:title"')).toBe("Velmorant Wallet");
    expect(meta(doc, 'name="twitter:description"')).toBe(DESCRIPTION);
    expect(meta(doc, 'name="robots"')).toBe("index, follow");
  });

  it("loads one module script, links no icon and holds only the root element", () => {
    const doc = page();
    const scripts = doc.querySelectorAll("script");
    expect(scripts).toHaveLength(1);
    expect(scripts[0]?.getAttribute("type")).toBe("module");
    expect(scripts[0]?.textContent).toBe("");
    expect(doc.querySelector("link[rel~=icon]")).toBeNull();
    expect(Array.from(doc.body.children).map((e) => e.id)).toEqual(["root"]);
  });
});
