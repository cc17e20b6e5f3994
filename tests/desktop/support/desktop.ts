// Starts the desktop program through WebKitWebDriver and hands the tests a session on its window.
import { spawn, type ChildProcess } from "node:child_process";
import { createServer } from "node:net";
import { realpathSync } from "node:fs";
import { automationBinary } from "./paths";
import { command, WebDriverSession } from "./webdriver";
import { descendantsOf, executableOf, waitUntilGone } from "./processes";

export interface Desktop {
  session: WebDriverSession;
  /** The program's own process (the host), found below the driver. */
  programPid(): number | undefined;
  /** Ends the session, the program and the driver. */
  close(): Promise<void>;
}

export interface DesktopOptions {
  /** Environment of the driver, and so of the program it starts. */
  env?: NodeJS.ProcessEnv;
  /** Wait until the page has rendered into #root (default true). */
  waitForRender?: boolean;
  /** What the driver starts instead of the program, e.g. a script that runs it and keeps its exit status. */
  launcher?: string;
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(baseUrl: string, driver: ChildProcess): Promise<void> {
  const deadline = Date.now() + 20_000;
  let exited = false;
  driver.once("exit", () => (exited = true));
  while (Date.now() < deadline && !exited) {
    try {
      const status = await command<{ ready: boolean }>(baseUrl, "GET", "/status", undefined, 2_000);
      if (status.ready) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(exited ? "WebKitWebDriver exited at start" : "WebKitWebDriver did not start");
}

async function stop(process: ChildProcess): Promise<void> {
  if (process.exitCode !== null || process.signalCode !== null) return;
  const exited = new Promise<void>((resolve) => process.once("exit", () => resolve()));
  process.kill("SIGTERM");
  const timer = setTimeout(() => process.kill("SIGKILL"), 5_000);
  await exited;
  clearTimeout(timer);
}

export async function startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=local"], {
    env: options.env ?? process.env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverErrors = "";
  driver.stderr?.on("data", (chunk: Buffer) => (driverErrors = (driverErrors + chunk).slice(-4000)));
  const binary = realpathSync(automationBinary);
  const programPid = () =>
    driver.pid === undefined
      ? undefined
      : descendantsOf(driver.pid).find((pid) => executableOf(pid) === binary);

  let session: WebDriverSession | undefined;
  const close = async () => {
    const pid = programPid();
    await session?.delete();
    if (pid !== undefined && !(await waitUntilGone(pid, 5_000))) process.kill(pid, "SIGKILL");
    await stop(driver);
  };
  try {
    await waitForDriver(baseUrl, driver);
    const created = await command<{ sessionId: string }>(baseUrl, "POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary: options.launcher ?? automationBinary, args: ["--automation"] },
        },
      },
    });
    session = new WebDriverSession(baseUrl, created.sessionId);
    if (options.waitForRender ?? true) {
      await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('#root > *')");
    }
  } catch (error) {
    await close();
    throw new Error(`${(error as Error).message}\n${driverErrors}`);
  }
  return { session, programPid, close };
}
