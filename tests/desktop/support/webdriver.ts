// A small W3C WebDriver client over fetch: just what the desktop tests use.
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

export interface WindowRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export async function command<T>(
  baseUrl: string,
  method: "GET" | "POST" | "DELETE",
  path: string,
  body?: unknown,
  timeoutMs = 60_000,
): Promise<T> {
  const response = await fetch(baseUrl + path, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  const payload = text ? (JSON.parse(text) as { value: any }) : { value: null };
  if (!response.ok) {
    const value = payload.value ?? {};
    throw new WebDriverError(value.error ?? `HTTP ${response.status}`, value.message ?? text);
  }
  return payload.value as T;
}

export class WebDriverSession {
  constructor(
    readonly baseUrl: string,
    readonly id: string,
  ) {}

  private call<T>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown): Promise<T> {
    return command<T>(this.baseUrl, method, `/session/${this.id}${path}`, body);
  }

  title(): Promise<string> {
    return this.call("GET", "/title");
  }

  url(): Promise<string> {
    return this.call("GET", "/url");
  }

  /** Runs `script` as a function body; `arguments` holds `args`; returns what it returns. */
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.call("POST", "/execute/sync", { script, args });
  }

  /** Runs `script` as a function body whose last argument is the callback that completes it. */
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.call("POST", "/execute/async", { script, args });
  }

  /** Awaits the promise that the function body `script` returns (sync execute awaits it). */
  evaluate<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.execute<T>(script, ...args);
  }

  async find(css: string): Promise<string> {
    const element = await this.call<Record<string, string>>("POST", "/element", {
      using: "css selector",
      value: css,
    });
    return element[ELEMENT_KEY];
  }

  async findAll(css: string): Promise<string[]> {
    const elements = await this.call<Record<string, string>[]>("POST", "/elements", {
      using: "css selector",
      value: css,
    });
    return elements.map((element) => element[ELEMENT_KEY]);
  }

  click(elementId: string): Promise<null> {
    return this.call("POST", `/element/${elementId}/click`, {});
  }

  text(elementId: string): Promise<string> {
    return this.call("GET", `/element/${elementId}/text`);
  }

  /** Runs the next commands in the frame of the element `elementId`, or in the top frame for null. */
  switchToFrame(elementId: string | null): Promise<null> {
    return this.call("POST", "/frame", { id: elementId === null ? null : { [ELEMENT_KEY]: elementId } });
  }

  windowRect(): Promise<WindowRect> {
    return this.call("GET", "/window/rect");
  }

  setWindowRect(rect: Partial<WindowRect>): Promise<WindowRect> {
    return this.call("POST", "/window/rect", rect);
  }

  windowHandles(): Promise<string[]> {
    return this.call("GET", "/window/handles");
  }

  /** Closes the current window; the program ends with it. */
  closeWindow(): Promise<string[]> {
    return this.call("DELETE", "/window");
  }

  /** The page as a PNG image. */
  async screenshot(): Promise<Buffer> {
    const base64 = await this.call<string>("GET", "/screenshot");
    return Buffer.from(base64, "base64");
  }

  async waitFor<T>(
    script: string,
    { timeoutMs = 20_000, intervalMs = 100 }: { timeoutMs?: number; intervalMs?: number } = {},
  ): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.execute<T>(script);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
      await new Promise((resolve) => setTimeout(resolve, intervalMs));
    }
  }

  async delete(): Promise<void> {
    await command(this.baseUrl, "DELETE", `/session/${this.id}`).catch(() => undefined);
  }
}
