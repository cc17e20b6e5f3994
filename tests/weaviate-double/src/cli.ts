// The command line of the double: parsing and the process around a running server.

import { DEFAULT_PORT, startWeaviateDouble } from "./index.js";

const USAGE = "usage: weaviate-double [--port=N] [--seed=FILE] [--api-key=KEY] [--graphql=on|off]";

export interface CliOptions {
  port: number;
  seed?: string;
  apiKey?: string;
  graphql: boolean;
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
        if (value !== "on" && value !== "off") throw new Error(`--graphql takes on or off, not ${JSON.stringify(value)}`);
        out.graphql = value === "on";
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
  try {
    double = await startWeaviateDouble(args);
  } catch (e) {
    console.error(`weaviate-double: ${(e as Error).message}`);
    process.exit(1);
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

