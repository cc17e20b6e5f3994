// Generated data sets for trying and benchmarking the workbench at scale without a seed file: N classes
// and M objects spread over them, the same every time for the same numbers.

import { ClassDef, prepareClass } from "./schema.js";
import { Database, StoredObject } from "./store.js";

export interface GeneratePlan {
  classes: number;
  objects: number;
  /** Properties per class; default 4. */
  properties?: number;
}

const LIMITS = { classes: 100000, objects: 10000000, properties: 200 };
const TYPES = ["text", "int", "number", "boolean", "date"] as const;
const WORDS = ["robot", "moon", "bread", "garden", "river", "market", "music", "travel", "science", "coffee", "planet", "forest"];
const EPOCH = Date.UTC(2025, 0, 1);

/** Parses "classes:N,objects:M[,properties:P]"; throws an Error naming what is wrong. */
export function parseGenerate(text: string): GeneratePlan {
  const out: Record<string, number> = {};
  for (const part of text.split(",")) {
    const m = /^(classes|objects|properties):(\d{1,9})$/.exec(part.trim());
    if (!m) throw new Error(`--generate takes classes:N,objects:M[,properties:P], not ${JSON.stringify(text)}`);
    const [, name, value] = m;
    if (Number(value) > LIMITS[name as keyof typeof LIMITS]) throw new Error(`--generate: ${name} may be at most ${LIMITS[name as keyof typeof LIMITS]}`);
    out[name] = Number(value);
  }
  if (out.classes === undefined || out.objects === undefined) throw new Error("--generate needs both classes:N and objects:M");
  if (out.classes === 0 && out.objects > 0) throw new Error("--generate: objects need at least one class");
  return { classes: out.classes, objects: out.objects, properties: out.properties };
}

function className(i: number, width: number): string {
  return `Generated${String(i + 1).padStart(width, "0")}`;
}

function propertyName(j: number): string {
  return `${TYPES[j % TYPES.length]}${j + 1}`;
}

/** A value of the property's type, varied by the object's number so that filters and sorts have work to do. */
function value(j: number, n: number): unknown {
  switch (TYPES[j % TYPES.length]) {
    case "text":
      return `${WORDS[n % WORDS.length]} ${WORDS[(n * 7 + j) % WORDS.length]} ${n}`;
    case "int":
      return (n * 31 + j) % 1000;
    case "number":
      return ((n * 17 + j) % 10000) / 100;
    case "boolean":
      return n % 2 === 0;
    default:
      return new Date(EPOCH + ((n * 3600000 + j) % (365 * 86400000))).toISOString().replace(".000Z", "Z");
  }
}

/** A UUID made from a number: the same object always gets the same id. */
function uuidOf(n: number): string {
  const hex = n.toString(16).padStart(12, "0");
  return `00000000-0000-4000-8000-${hex}`;
}

/** Fills an empty database. Objects bypass per-object validation: the values are made to fit their types. */
export function generate(db: Database, plan: GeneratePlan): void {
  const width = String(plan.classes).length;
  const props = plan.properties ?? 4;
  const states = Array.from({ length: plan.classes }, (_, i) => {
    const input: Partial<ClassDef> = {
      class: className(i, width),
      description: `Generated class ${i + 1} of ${plan.classes}`,
      properties: Array.from({ length: props }, (_, j) => ({ name: propertyName(j), dataType: [TYPES[j % TYPES.length]] })),
      vectorConfig: { default: { vectorizer: { none: {} }, vectorIndexType: "flat" } },
    };
    return db.add(prepareClass(input, db));
  });
  for (let n = 0; n < plan.objects; n++) {
    const state = states[n % states.length];
    const properties: Record<string, unknown> = {};
    for (let j = 0; j < props; j++) properties[propertyName(j)] = value(j, n);
    const time = EPOCH + n * 1000;
    const obj: StoredObject = {
      id: uuidOf(n),
      class: state.def.class,
      properties,
      creationTimeUnix: time,
      lastUpdateTimeUnix: time,
      vectors: { default: [Math.fround(((n % 97) + 1) / 97), Math.fround(((n % 89) + 1) / 89), Math.fround(((n % 83) + 1) / 83)] },
    };
    state.shard("").set(obj.id, obj);
  }
}
