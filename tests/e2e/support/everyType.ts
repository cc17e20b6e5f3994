// A class with a property of every data type Weaviate has, and objects of it whose values are the hard
// cases of a file format: empty lists, missing values, quotes, line breaks, text a spreadsheet would run
// as a formula, other scripts and emoji, float32 vectors. Loaded into a double over its REST API.

export const SAMPLE = "Sample";
export const AUTHOR = "Writer";

const authorId = (n: number) => "a0000000-0000-4000-8000-" + n.toString(16).padStart(12, "0");
const sampleId = (n: number) => "5a000000-0000-4000-8000-" + (n * 7919).toString(16).padStart(12, "0");

export const AUTHOR_CLASS = { class: AUTHOR, vectorizer: "none", properties: [{ name: "name", dataType: ["text"] }] };

export const SAMPLE_CLASS = {
  class: SAMPLE,
  vectorizer: "none",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "tags", dataType: ["text[]"] },
    { name: "count", dataType: ["int"] },
    { name: "counts", dataType: ["int[]"] },
    { name: "score", dataType: ["number"] },
    { name: "scores", dataType: ["number[]"] },
    { name: "done", dataType: ["boolean"] },
    { name: "flags", dataType: ["boolean[]"] },
    { name: "at", dataType: ["date"] },
    { name: "ats", dataType: ["date[]"] },
    { name: "ref", dataType: ["uuid"] },
    { name: "refs", dataType: ["uuid[]"] },
    {
      name: "meta",
      dataType: ["object"],
      nestedProperties: [
        { name: "city", dataType: ["text"] },
        { name: "parts", dataType: ["object[]"], nestedProperties: [{ name: "n", dataType: ["int"] }, { name: "label", dataType: ["text"] }] },
      ],
    },
    { name: "parts", dataType: ["object[]"], nestedProperties: [{ name: "name", dataType: ["text"] }] },
    { name: "place", dataType: ["geoCoordinates"] },
    { name: "phone", dataType: ["phoneNumber"] },
    { name: "data", dataType: ["blob"] },
    { name: "author", dataType: [AUTHOR] },
  ],
};

const TEXTS = [
  "plain",
  'with "quotes", and a comma',
  "two\nlines",
  "cr lf\r\nend",
  "Grüße aus Köln, 東京, Ελλάδα",
  "emoji 🎉 👩‍💻",
  "=HYPERLINK(\"http://example.invalid\")",
  "-5",
  "+49 30",
  "@mention",
  "'=quoted already",
  "\ttabbed",
  "",
];

const pick = <T>(list: readonly T[], n: number) => list[n % list.length];

function sample(n: number): Record<string, unknown> {
  const properties: Record<string, unknown> = {
    title: pick(TEXTS, n),
    tags: n % 5 === 0 ? [] : [pick(TEXTS, n + 1), "a|b", "=x"],
    count: n - 250,
    counts: n % 6 === 0 ? [] : [n, -n, 0],
    score: n / 7,
    scores: [0.5, n * 1e-3, -1e-7],
    done: n % 2 === 0,
    flags: n % 4 === 0 ? [] : [true, false],
    at: `2024-${String((n % 12) + 1).padStart(2, "0")}-01T09:30:00Z`,
    ats: ["2024-05-01T09:30:00.123Z", "1999-12-31T23:59:59+02:00"],
    ref: authorId(n % 3),
    refs: n % 3 === 0 ? [] : [authorId(1), authorId(2)],
    meta: { city: pick(TEXTS, n + 2), parts: n % 2 === 0 ? [] : [{ n, label: "x, y" }, { n: -n, label: "東京" }] },
    parts: n % 3 === 1 ? [] : [{ name: pick(TEXTS, n + 3) }, { name: "b, c" }],
    place: { latitude: 52.5 + n / 1000, longitude: -13.4 },
    phone: { input: "+49 30 " + (1000000 + n), defaultCountry: "DE" },
    data: "aGVsbG8gd29ybGQ=",
    author: [{ beacon: `weaviate://localhost/${AUTHOR}/${authorId(n % 3)}` }],
  };
  // Values that are missing altogether, some on every kind of property.
  for (const name of Object.keys(properties)) if ((n + name.length) % 11 === 0) delete properties[name];
  return { class: SAMPLE, id: sampleId(n), properties, vector: [n / 500, 0.25, -0.5, 1 / (n + 3)] };
}

export const SAMPLE_OBJECTS = 500;

async function send(url: string, method: string, body?: unknown): Promise<unknown> {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(20_000),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${url}: ${response.status} ${text}`);
  return text === "" ? null : JSON.parse(text);
}

// Creates both classes and their objects; every object must be taken.
export async function loadEveryType(doubleUrl: string): Promise<void> {
  await send(doubleUrl + "/v1/schema", "POST", AUTHOR_CLASS);
  await send(doubleUrl + "/v1/schema", "POST", SAMPLE_CLASS);
  const authors = [0, 1, 2].map((n) => ({ class: AUTHOR, id: authorId(n), properties: { name: "Author " + n }, vector: [n, 1] }));
  const samples = Array.from({ length: SAMPLE_OBJECTS }, (_, n) => sample(n));
  const answer = (await send(doubleUrl + "/v1/batch/objects", "POST", { objects: [...authors, ...samples] })) as { result?: { status?: string; errors?: unknown } }[];
  const refused = answer.filter((entry) => entry.result?.status !== "SUCCESS");
  if (refused.length > 0) throw new Error("objects refused: " + JSON.stringify(refused[0]));
}

// The class deleted and created again from its own schema, as the server gave it.
export async function recreateSample(doubleUrl: string): Promise<void> {
  const schema = await send(doubleUrl + "/v1/schema/" + SAMPLE, "GET");
  await send(doubleUrl + "/v1/schema/" + SAMPLE, "DELETE");
  await send(doubleUrl + "/v1/schema", "POST", schema);
}

export async function sampleCount(doubleUrl: string): Promise<number> {
  const body = (await send(doubleUrl + "/v1/graphql", "POST", { query: `{ Aggregate { ${SAMPLE} { meta { count } } } }` })) as {
    data: { Aggregate: Record<string, { meta: { count: number } }[]> };
  };
  return body.data.Aggregate[SAMPLE][0].meta.count;
}

// The times are the server's own: a re-imported object is new to it and gets new ones.
export function withoutTimes(text: string): string {
  return text.replace(/"(creationTimeUnix|lastUpdateTimeUnix)":\d+/g, '"$1":0');
}
