// Command line: tsx tests/weaviate-double/src/main.ts [--port=N] [--seed=FILE] [--api-key=KEY] [--graphql=off]

import { runCli } from "./cli.js";

void runCli(process.argv.slice(2));
