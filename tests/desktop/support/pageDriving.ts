// Driving the page in the desktop window as a user does (real clicks and typing), and reading what the
// page sent to the Weaviate double.
import type { WebDriverSession } from "./webdriver";
import { command } from "./webdriver";

export interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string | null;
}

// The element a script returns, as a WebDriver element id.
export async function elementBy(session: WebDriverSession, script: string, ...args: unknown[]): Promise<string> {
  const found = await session.execute<Record<string, string> | null>(script, ...args);
  if (!found) throw new Error(`no element for: ${script}`);
  return Object.values(found)[0];
}

// The first element matching `css` whose text is exactly `text`.
export function elementWithText(session: WebDriverSession, css: string, text: string): Promise<string> {
  return elementBy(
    session,
    "return [...document.querySelectorAll(arguments[0])].find((node) => node.textContent === arguments[1]) || null",
    css,
    text,
  );
}

// Fills a field as typing would end (one input event), without WebDriver's key-by-key typing,
// which is slow on a busy machine and not what the connection tests are about.
export async function fillField(session: WebDriverSession, css: string, text: string): Promise<void> {
  await session.execute(
    `const [css, text] = arguments;
     const field = document.querySelector(css);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, text);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    css,
    text,
  );
}

// Real input: the element is cleared, then the text is typed into it.
export async function typeText(session: WebDriverSession, elementId: string, text: string): Promise<void> {
  await command(session.baseUrl, "POST", `/session/${session.id}/element/${elementId}/clear`, {});
  await command(session.baseUrl, "POST", `/session/${session.id}/element/${elementId}/value`, { text });
}

// Opens the REST tab, writes the request into the console and sends it.
export async function sendInRestConsole(session: WebDriverSession, method: string, path: string, body?: string): Promise<void> {
  await session.click(await elementWithText(session, ".tabs button", "REST"));
  await session.waitFor("return !!document.querySelector('.rest-method')");
  await session.execute(
    "const s = document.querySelector('.rest-method'); s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true }));",
    method,
  );
  await typeText(session, await session.find(".rest-path"), path);
  if (body !== undefined) {
    await session.waitFor("return !!document.querySelector('.rest-body')");
    await typeText(session, await session.find(".rest-body"), body);
  }
  await session.click(await session.find(".rest-send"));
}

// The requests the page (not the test) sent to the double since its start, with this method and path prefix.
export async function pageRequestsTo(doubleUrl: string, method: string, prefix: string): Promise<LoggedRequest[]> {
  const response = await fetch(doubleUrl + "/__double/requests", { signal: AbortSignal.timeout(10_000) });
  const log = (await response.json()) as LoggedRequest[];
  return log.filter((r) => r.method === method && r.path.startsWith(prefix) && r.headers.origin === "korvane://localhost");
}

// Links with a download attribute, one per [href, name], stacked on top of the page; their element ids.
export function addDownloadLinks(session: WebDriverSession, links: [string, string][]): Promise<string[]> {
  return session.execute<string[]>(
    `return arguments[0].map(([href, name], i) => {
      const a = document.createElement("a");
      a.href = href; a.download = name; a.id = "download-" + i; a.textContent = name;
      a.style.cssText = "position:fixed;top:" + (10 + 30 * i) + "px;left:10px;z-index:99999";
      document.body.appendChild(a);
      return a.id;
    });`,
    links,
  );
}
