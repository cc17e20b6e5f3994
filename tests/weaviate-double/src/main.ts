// Command line: tsx tests/weaviate-double/src/main.ts [--port=N] [--seed=FILE] [--profile=1.39|1.28] ... (see cli.ts)

import { runCli } from "./cli.js";

void runCli(process.argv.slice(2));
