// The page as a Chrome extension page (popup or full tab).

interface ChromeApi {
  runtime?: { id?: string; getURL?(path: string): string };
  tabs?: { create(options: { url: string }): unknown };
}

function chromeApi(): ChromeApi | undefined {
  return (globalThis as { chrome?: ChromeApi }).chrome;
}

export function isBrowserExtension(): boolean {
  return !!chromeApi()?.runtime?.id;
}

// Reopens the page in a full browser tab and closes the popup.
export function openInFullPage(): void {
  const chrome = chromeApi();
  if (!chrome?.tabs || !chrome.runtime?.getURL) return;
  chrome.tabs.create({ url: chrome.runtime.getURL("index.html") });
  window.close();
}
