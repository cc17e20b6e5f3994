// The schema explorer in the real program's window: connect to the Weaviate double with its shipped
// seed, and see the classes in the rail and in the Overview, listed by name.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { DEFAULT_SEED_PATH, startWeaviateDouble, type WeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";

const seed = JSON.parse(readFileSync(DEFAULT_SEED_PATH, "utf8")) as { classes: { class: string }[] };
// The 1.28 profile sends the classes in the seed's order; the page lists them by name, ignoring case.
const SERVER_ORDER = seed.classes.map((cls) => cls.class);
const SEED_CLASSES = [...SERVER_ORDER].sort((a, b) => (a.toLowerCase() < b.toLowerCase() ? -1 : 1));

describe("the schema explorer in the desktop window", () => {
  let desktop: Desktop;
  let double: WeaviateDouble;
  beforeAll(async () => {
    [double, desktop] = await Promise.all([startWeaviateDouble({ port: 0, profile: "1.28" }), startDesktop()]);
  });
  afterAll(async () => {
    await Promise.allSettled([desktop?.close(), double?.close()]);
  });

  const texts = (css: string) =>
    desktop.session.execute<string[]>(
      "return [...document.querySelectorAll(arguments[0])].map((element) => element.textContent.trim())",
      css,
    );

  it("connects and lists every class by name in the rail and in the Overview, the first one selected", async () => {
    const { session } = desktop;
    // Typed the way the page hears typing: a value and an input event.
    await session.execute(
      `const input = document.getElementById("endpoint");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[0]);
       input.dispatchEvent(new Event("input", { bubbles: true }));`,
      double.url,
    );
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor(
      `return document.querySelectorAll('.class-tree button').length === ${SEED_CLASSES.length}`,
    );

    expect(SEED_CLASSES).not.toEqual(SERVER_ORDER); // else the order below would prove nothing
    const railEntries = await texts(".class-tree button");
    SEED_CLASSES.forEach((name, index) => expect(railEntries[index]).toContain(name));
    expect(await texts(".overview-card h2")).toEqual(SEED_CLASSES);
    expect(await texts(".header-title")).toEqual([SEED_CLASSES[0]]);
    expect(await texts(".status-pills span")).toContain("Connected");
    expect(await texts(".connection-panel .error-message")).toEqual([]);
  });
});
