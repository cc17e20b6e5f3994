// The command line of the double: parsing and the process around a running server.

import { DEFAULT_PORT, startWeaviateDouble } from "./index.js";
import { GeneratePlan, parseGenerate } from "./db/generate.js";
import { ClassOrder } from "./profile/order.js";
import { PROFILE_NAMES, ProfileName, REST_SEARCH_MODES, RestSearchMode } from "./profile/profile.js";

const USAGE =
  "usage: weaviate-double [--port=N] [--seed=FILE] [--api-key=KEY] [--graphql=on|off] [--profile=1.40|1.39|1.28]\n" +
  "         [--rest-search=on|near-text-only|off|absent] [--grpc-web=on|off] [--autoschema=on|off]\n" +
  "         [--query-defaults-limit=N] [--query-maximum-results=N] [--class-order=shuffled|stable] [--order-seed=N]\n" +
  "         [--users=FILE] [--generate=classes:N,objects:M[,properties:P]]";

export interface CliOptions {
  port: number;
  seed?: string;
  apiKey?: string;
  graphql: boolean;
  profile?: ProfileName;
  restSearch?: RestSearchMode;
  classOrder?: ClassOrder;
  orderSeed?: number;
  users?: string;
  generate?: GeneratePlan;
  grpcWeb?: boolean;
  autoSchema?: boolean;
  queryDefaultsLimit?: number;
  queryMaximumResults?: number;
}

function oneOf<T extends string>(flag: string, value: string, allowed: readonly T[]): T {
  if (!(allowed as readonly string[]).includes(value)) throw new Error(`--${flag} takes ${allowed.join(", ")}, not ${JSON.stringify(value)}`);
  return value as T;
}

function onOff(flag: string, value: string): boolean {
  if (value !== "on" && value !== "off") throw new Error(`--${flag} takes on or off, not ${JSON.stringify(value)}`);
  return value === "on";
}

function count(flag: string, value: string): number {
  if (!/^\d{1,9}$/.test(value) || Number(value) < 1) throw new Error(`--${flag} needs a whole number above 0, not ${JSON.stringify(value)}`);
  return Number(value);
}

/** Parses the arguments; throws an Error with the message to print. "--help" returns null. */
export function parseArgs(argv: string[]): CliOptions | null {
  const out: CliOptions = { port: DEFAULT_PORT, graphql: true };
  for (const arg of argv) {
    const m = /^--([a-z-]+)=(.*)$/s.exec(arg);
    if (arg === "--help" || arg === "-h") return null;
    if (!m) throw new Error(`unknown argument ${JSON.stringify(arg)}\n${USAGE}`);
    const [, name, value] = m;
    switch (name) {
      case "port":
        if (!/^\d+$/.test(value) || Number(value) > 65535) throw new Error(`--port needs a port number from 0 to 65535, not ${JSON.stringify(value)}`);
        out.port = Number(value);
        break;
      case "seed":
        if (value) out.seed = value;
        break;
      case "api-key":
        if (value) out.apiKey = value;
        break;
      case "graphql":
        out.graphql = onOff(name, value);
        break;
      case "grpc-web":
        out.grpcWeb = onOff(name, value);
        break;
      case "autoschema":
        out.autoSchema = onOff(name, value);
        break;
      case "query-defaults-limit":
        out.queryDefaultsLimit = count(name, value);
        break;
      case "query-maximum-results":
        out.queryMaximumResults = count(name, value);
        break;
      case "profile":
        out.profile = oneOf(name, value, PROFILE_NAMES);
        break;
      case "rest-search":
        out.restSearch = oneOf(name, value, REST_SEARCH_MODES);
        break;
      case "class-order":
        out.classOrder = oneOf(name, value, ["shuffled", "stable"] as const);
        break;
      case "generate":
        out.generate = parseGenerate(value);
        break;
      case "users":
        if (value) out.users = value;
        break;
      case "order-seed":
        if (!/^\d{1,9}$/.test(value)) throw new Error(`--order-seed needs a whole number, not ${JSON.stringify(value)}`);
        out.orderSeed = Number(value);
        break;
      default:
        throw new Error(`unknown option --${name}\n${USAGE}`);
    }
  }
  return out;
}

export async function runCli(argv: string[]): Promise<void> {
  let args: CliOptions | null;
  try {
    args = parseArgs(argv);
  } catch (e) {
    console.error(`weaviate-double: ${(e as Error).message}`);
    process.exit(2);
  }
  if (!args) {
    console.log(USAGE);
    process.exit(0);
  }
  let double;
  const started = performance.now();
  try {
    double = await startWeaviateDouble(args);
  } catch (e) {
    console.error(`weaviate-double: ${(e as Error).message}`);
    process.exit(1);
  }
  if (args.generate) {
    // On stderr: the ready line stays the first and only line of stdout.
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    const mib = Math.round(process.memoryUsage().rss / (1024 * 1024));
    console.error(`weaviate-double: generated ${args.generate.classes} classes and ${args.generate.objects} objects in ${seconds} s; memory ${mib} MiB`);
  }
  console.log(`weaviate-double listening on ${double.url}`);
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    double.close().then(() => process.exit(0));
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}

