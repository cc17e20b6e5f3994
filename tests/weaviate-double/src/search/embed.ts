// A small deterministic text embedding standing in for a text2vec module. Each text becomes a unit vector
// made of two parts: topic dimensions from a little word list (so that "robots" and "AI" land near each
// other, as a real model would place them) and signed hashed word features (so that shared words count).

import { contentWords } from "./tokenize.js";

const TOPICS: Record<string, string> = {
  technology:
    "ai artificial intelligence robot robotic robotics machine learning neural network computer computing software hardware algorithm data code coding program programming chip processor digital internet app automation automated android cyborg tech technology gpu cloud database vector model models llm chatbot headphones wireless battery electronics phone sensor smart bluetooth laptop",
  space:
    "space planet planets star stars galaxy galaxies orbit orbital rocket rockets astronaut astronauts moon mars jupiter saturn telescope universe cosmic nasa satellite launch asteroid comet nebula solar lunar",
  food:
    "food cooking cook recipe recipes kitchen bake baking bread pasta sauce flavor flavour dish dishes meal meals chef restaurant spice spices soup cheese tomato garlic dessert chocolate coffee tea breakfast dinner lunch kitchenware mug mugs dripper carafe espresso",
  nature:
    "nature garden gardening plant plants tree trees forest flower flowers soil seed seeds bird birds animal animals wildlife river mountain ocean sea leaf leaves grass insect bee bees compost",
  sports:
    "sport sports football soccer basketball tennis run running runner marathon race racing athlete athletes team match game games goal coach fitness training workout cycling bike swim swimming olympic",
  finance:
    "money finance financial bank banking stock stocks market markets invest investing investment investor economy economic price prices budget tax taxes loan credit crypto bitcoin trading profit business startup company",
  health:
    "health healthy medicine medical doctor doctors hospital patient patients disease diseases drug drugs vaccine therapy sleep diet nutrition mental wellness heart brain exercise clinic nurse",
  music:
    "music song songs album albums band bands guitar piano concert jazz rock orchestra melody rhythm singer sing singing drum drums composer symphony vinyl playlist",
  travel:
    "travel trip trips journey vacation holiday holidays city cities country countries hotel flight flights beach tourist tourism passport map island islands tour backpacking adventure hiking hike trail outdoor outdoors camping tent backpack bag bags",
  film:
    "film films movie movies cinema director actor actress story stories novel novels book books fiction character characters plot hollywood series episode television tv drama comedy thriller sci scifi",
  science:
    "science scientist scientists physics chemistry biology experiment experiments research laboratory lab theory quantum atom atoms molecule molecules energy climate evolution gene genes dna",
  home:
    "home house furniture chair chairs table tables sofa lamp bottle jacket shirt shoes shoe desk bed pillow blanket cotton wool leather steel wood wooden ceramic clothing",
};

const TOPIC_NAMES = Object.keys(TOPICS);
const HASH_DIMS = 52;
export const EMBEDDING_DIMENSIONS = TOPIC_NAMES.length + HASH_DIMS;
const TOPIC_WEIGHT = 1;
const HASH_WEIGHT = 0.5;

const LEXICON = new Map<string, number>();
TOPIC_NAMES.forEach((topic, index) => {
  for (const word of TOPICS[topic].split(/\s+/)) if (!LEXICON.has(word)) LEXICON.set(word, index);
});

function fnv1a(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

/** Folds simple English plural and verb endings so that "robots" matches "robot". */
export function stem(word: string): string {
  if (word.length > 4 && word.endsWith("ies")) return word.slice(0, -3) + "y";
  if (word.length > 3 && word.endsWith("s") && !word.endsWith("ss")) return word.slice(0, -1);
  return word;
}

function topicOf(word: string): number | undefined {
  return LEXICON.get(word) ?? LEXICON.get(stem(word));
}

/** The embedding of a text: a unit vector of EMBEDDING_DIMENSIONS float32 values. */
export function embedText(text: string): number[] {
  const v = new Array<number>(EMBEDDING_DIMENSIONS).fill(0);
  const words = contentWords(text);
  for (const word of words) {
    const topic = topicOf(word);
    if (topic !== undefined) v[topic] += TOPIC_WEIGHT;
    const h = fnv1a(stem(word));
    v[TOPIC_NAMES.length + (h % HASH_DIMS)] += (h & 0x80000000 ? -1 : 1) * HASH_WEIGHT;
  }
  let norm = Math.hypot(...v);
  if (norm === 0) {
    // Text without content words still needs a direction; use a fixed one far from the topics.
    v[EMBEDDING_DIMENSIONS - 1] = 1;
    norm = 1;
  }
  return v.map((x) => Math.fround(x / norm));
}
