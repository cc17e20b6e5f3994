import { describe, expect, it, vi } from "vitest";
import type { TabCode } from "../view";
import type { LazyTabId } from "../navigation/area";
import { objectsTab } from "../tabs/objects";
import { schemaTab } from "../tabs/schema";
import { createTestWorkbench, type Answer, type TestWorkbench } from "./testing";

const SCHEMA = { classes: [{ class: "Article", vectorizer: "none", properties: [] }] };

// A workbench with no tab's code yet; `importTab` answers each import from `chunks` in order (an Error
// fails that import), and records which tab asked.
function coldBench(chunks: (TabCode | Error)[], answers: Answer[] = []) {
  const imported: LazyTabId[] = [];
  const bench = createTestWorkbench({ connection: { endpointInput: "http://127.0.0.1:9" }, schema: { schema: SCHEMA } }, answers, {
    importTab: (tab) => {
      imported.push(tab);
      const chunk = chunks.shift();
      if (chunk === undefined) throw new Error("unexpected import of " + tab);
      return chunk instanceof Error ? Promise.reject(chunk) : Promise.resolve(chunk);
    },
  });
  return { bench, imported };
}

// Listing requests sent (each also asks for a count, which may fail here without harm).
const listings = (bench: TestWorkbench) => bench.requests.filter((request) => request.method === "GET").length;

describe("a tab's code", () => {
  it("is imported when the tab first opens, once, and its actions run when it has arrived", async () => {
    const { bench, imported } = coldBench([objectsTab]);
    expect(bench.actions.loadObjects).toBeUndefined();
    bench.actions.selectTab("objects");
    expect(bench.state).toMatchObject({ navigation: { activeTab: "objects", tabCode: { objects: "loading" } } });
    // A second click while the chunk is on its way asks for no second import, and lists once it is there.
    bench.actions.selectTab("objects");
    await vi.waitFor(() => expect(listings(bench)).toBe(2));
    expect(imported).toStrictEqual(["objects"]);
    expect(bench.state.navigation.tabCode.objects).toBe(objectsTab);
    expect(bench.actions.loadObjects).toBeTypeOf("function");
    bench.actions.selectTab("objects");
    await vi.waitFor(() => expect(listings(bench)).toBe(3));
    expect(imported).toStrictEqual(["objects"]);
  });

  it("is failed when its import fails, and opening the tab again imports it again", async () => {
    const { bench, imported } = coldBench([new Error("chunk unreachable"), objectsTab]);
    bench.actions.selectTab("objects");
    await vi.waitFor(() => expect(bench.state.navigation.tabCode.objects).toBe("failed"));
    expect(bench.requests).toHaveLength(0);
    bench.actions.selectTab("objects");
    await vi.waitFor(() => expect(bench.state.navigation.tabCode.objects).toBe(objectsTab));
    await vi.waitFor(() => expect(listings(bench)).toBe(1));
    expect(imported).toStrictEqual(["objects", "objects"]);
  });

  it("of the Schema tab loads when a class opens from the Overview", async () => {
    const { bench, imported } = coldBench([schemaTab]);
    bench.actions.openClass("Article");
    expect(bench.state.navigation.activeTab).toBe("schema");
    await vi.waitFor(() => expect(bench.state.navigation.tabCode.schema).toBe(schemaTab));
    expect(imported).toStrictEqual(["schema"]);
  });

  it("is never asked for the Overview", () => {
    const { bench, imported } = coldBench([]);
    bench.actions.selectTab("overview");
    expect(bench.state.navigation.activeTab).toBe("overview");
    expect(imported).toStrictEqual([]);
  });
});
