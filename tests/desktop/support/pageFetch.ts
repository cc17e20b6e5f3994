// Fetching from inside the page: what the web view itself receives for an address.
import type { WebDriverSession } from "./webdriver";

export interface Fetched {
  address: string;
  url?: string;
  status?: number;
  type?: string | null;
  body?: Buffer;
  error?: string;
}

const FETCH_ALL = `
  const [addresses] = arguments;
  const results = [];
  for (const address of addresses) {
    try {
      const response = await fetch(address);
      const bytes = new Uint8Array(await response.arrayBuffer());
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      results.push({ address, url: response.url, status: response.status,
                     type: response.headers.get("content-type"), body: btoa(binary) });
    } catch (error) {
      results.push({ address, error: String(error) });
    }
  }
  return results;
`;

export async function fetchInPage(session: WebDriverSession, addresses: string[]): Promise<Fetched[]> {
  const raw = await session.execute<(Omit<Fetched, "body"> & { body?: string })[]>(FETCH_ALL, addresses);
  return raw.map((r) => ({ ...r, body: r.body === undefined ? undefined : Buffer.from(r.body, "base64") }));
}
