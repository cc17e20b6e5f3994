// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { useArea, type SettersOf } from "./areaState";
import { INITIAL_STATE, createSnapshot, type WorkbenchState } from "./state";

describe("useArea", () => {
  interface Counter {
    count: number;
    label: string;
  }

  function mount(): { drawn: Counter[]; set: SettersOf<Counter> } {
    const seen = { drawn: [] as Counter[] } as { drawn: Counter[]; set: SettersOf<Counter> };
    function Probe() {
      const [state, set] = useArea<Counter>({ count: 0, label: "a" });
      seen.drawn.push(state);
      seen.set = set;
      return null;
    }
    act(() => render(<Probe />, document.createElement("div")));
    return seen;
  }

  it("applies updates made one after another in one handler to the value before each, and draws once", () => {
    const probe = mount();
    act(() => {
      probe.set.setCount((count) => count + 1);
      probe.set.setCount((count) => count + 1);
      probe.set.setLabel("b");
    });
    expect(probe.drawn.map((state) => [state.count, state.label])).toStrictEqual([
      [0, "a"],
      [2, "b"],
    ]);
  });

  it("keeps the record and draws nothing again when a member is set to the value it has", () => {
    const probe = mount();
    act(() => probe.set.setLabel("a"));
    expect(probe.drawn).toHaveLength(1);
  });

  it("keeps the same setters from one drawing to the next", () => {
    const probe = mount();
    const first = probe.set;
    act(() => probe.set.setCount(5));
    expect(probe.set).toBe(first);
  });
});

describe("createSnapshot", () => {
  const SCHEMA = { classes: [{ class: "Note" }, { class: "Article" }] };
  const start: WorkbenchState = { ...INITIAL_STATE, schema: { ...INITIAL_STATE.schema, schema: SCHEMA } };

  it("derives the classes once per schema document: typing in the class search keeps them, a new document does not", () => {
    const snapshotOf = createSnapshot();
    const before = snapshotOf(start).schema;
    const searching = snapshotOf({ ...start, schema: { ...start.schema, classSearch: "art" } }).schema;
    expect(searching.classes).toBe(before.classes);
    expect(searching.visibleClasses.map((cls) => cls.class)).toStrictEqual(["Article"]);
    const reloaded = snapshotOf({ ...start, schema: { ...start.schema, schema: { classes: [...SCHEMA.classes] } } }).schema;
    expect(reloaded.classes).not.toBe(before.classes);
    expect(reloaded.currentClass?.class).toBe("Article");
  });

  it("keeps an area's view while its state is the same record, and the headers while the key and type are", () => {
    const snapshotOf = createSnapshot();
    const before = snapshotOf(start);
    const same = snapshotOf({ ...start, objects: { ...start.objects, searchText: "x" } });
    expect(same.connection).toBe(before.connection);
    expect(same.schema).toBe(before.schema);
    const connecting = snapshotOf({ ...start, connection: { ...start.connection, connecting: true } }).connection;
    expect(connecting.connecting).toBe(true);
    expect(connecting.authHeaders).toBe(before.connection.authHeaders);
    const cluster = snapshotOf({
      ...start,
      connection: { ...start.connection, connectionType: "cluster", apiKey: "k", endpointInput: "x.weaviate.cloud" },
    }).connection;
    expect(cluster).toMatchObject({ isCluster: true, baseUrl: "https://x.weaviate.cloud", endpointHost: "x.weaviate.cloud" });
    expect(cluster.authHeaders).not.toBe(before.connection.authHeaders);
  });
});
