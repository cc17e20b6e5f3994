// The small database behind the look tests and the screenshots (Chromium and the desktop window):
// a class with a vectorizer and two objects, and one without a vectorizer.
export const VISUAL_SEED = {
  classes: [
    {
      class: "Article",
      vectorizer: "text2vec-transformers",
      vectorIndexType: "hnsw",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "body", dataType: ["text"], description: "Main text" },
        { name: "wordCount", dataType: ["int"], indexSearchable: false },
      ],
    },
    { class: "Author", vectorizer: "none", properties: [{ name: "name", dataType: ["text"] }] },
  ],
  objects: [
    {
      class: "Article",
      id: "00000000-0000-4000-8000-000000000001",
      properties: { title: "Robots at work", body: "Arms and wheels", wordCount: 3 },
    },
    {
      class: "Article",
      id: "00000000-0000-4000-8000-000000000002",
      properties: { title: "Gardens", body: "Robots mow lawns", wordCount: 3 },
    },
  ],
};
