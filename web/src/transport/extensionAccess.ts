// Site access of the extension page. The manifest grants loopback and Weaviate Cloud hosts; any other host
// is an optional permission the user grants at run time. A request to such a host still goes out (a
// server that admits every origin answers it anyway); only when it fails is the browser asked for the
// host, and the user told why, instead of a bare network failure.

export interface HostPermissions {
  contains(permissions: { origins: string[] }): Promise<boolean>;
  request(permissions: { origins: string[] }): Promise<boolean>;
}

export function blockedHostMessage(host: string): string {
  return "The extension may not reach " + host + " yet. Allow it when the browser asks, or add it under the extension's site access.";
}

// The match pattern that grants a host on every port, as the manifest's own patterns do.
export function hostPattern(url: string): string | undefined {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return undefined;
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return undefined;
  return parsed.protocol + "//" + parsed.hostname + "/*";
}

function browserPermissions(): HostPermissions | undefined {
  return (globalThis as { chrome?: { permissions?: HostPermissions } }).chrome?.permissions;
}

// The failure to report for a request to `url` that failed with `failure`. A network failure (fetch's
// TypeError) towards a host the extension has not been granted becomes the site-access message, and the
// browser is asked for the host. The question is not awaited: the prompt may outlive the page (a popup
// closes when it loses focus), and without the click's user activation the browser refuses to ask at all.
export async function explainFailedRequest(
  url: string,
  failure: unknown,
  permissions: HostPermissions | undefined = browserPermissions(),
): Promise<unknown> {
  const pattern = hostPattern(url);
  if (!(failure instanceof TypeError) || pattern === undefined || permissions === undefined) return failure;
  const origins = [pattern];
  if (await permissions.contains({ origins }).catch(() => true)) return failure;
  permissions.request({ origins }).catch(() => false);
  return new Error(blockedHostMessage(new URL(url).hostname));
}
