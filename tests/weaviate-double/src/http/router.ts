// Routing like the API framework in front of Weaviate: one tree per method, static segments before
// parameters, 404 "path ... was not found" and 405 with the other methods of the same path.

import { DoubleRequest } from "./request.js";
import { Reply, frameworkError } from "./reply.js";

export type Handler<C> = (req: DoubleRequest, ctx: C) => Reply | Promise<Reply>;

interface Route<C> {
  method: string;
  segments: string[];
  handler: Handler<C>;
  public: boolean;
  /** Whether the running server has this route at all (a switched-off feature may remove it). */
  when?: (ctx: C) => boolean;
}

export type Match<C> =
  | { kind: "found"; handler: Handler<C>; params: Record<string, string>; public: boolean }
  | { kind: "not-allowed"; allowed: string[] }
  | { kind: "not-found" };

export class Router<C> {
  private readonly routes: Route<C>[] = [];
  private readonly mounts: Array<{ prefix: string; handler: Handler<C>; when: (ctx: C) => boolean }> = [];

  /**
   * Hands every path under `prefix` to one handler in front of the routes and the layers after routing
   * (authentication, content negotiation, CORS): a road with its own protocol. It exists while `when` holds.
   */
  mount(prefix: string, handler: Handler<C>, when: (ctx: C) => boolean): this {
    this.mounts.push({ prefix, handler, when });
    return this;
  }

  /** The handler of the mounted road a path belongs to, if one is there on this server. */
  mounted(cleanPath: string, ctx: C): Handler<C> | undefined {
    return this.mounts.find((m) => cleanPath.startsWith(m.prefix) && m.when(ctx))?.handler;
  }

  /**
   * Adds a route; `{name}` segments are parameters. Public routes need no credentials; a route with `when`
   * exists only while it holds.
   */
  add(method: string, pattern: string, handler: Handler<C>, opts: { public?: boolean; when?: (ctx: C) => boolean } = {}): this {
    this.routes.push({ method, segments: pattern.split("/").filter(Boolean), handler, public: !!opts.public, when: opts.when });
    return this;
  }

  private lookup(method: string, segs: string[], ctx: C): { route: Route<C>; params: Record<string, string> } | null {
    let best: { route: Route<C>; params: Record<string, string>; rank: string } | null = null;
    for (const route of this.routes) {
      if (route.method !== method || route.segments.length !== segs.length) continue;
      if (route.when && !route.when(ctx)) continue;
      const params: Record<string, string> = {};
      let rank = "";
      let ok = true;
      for (let i = 0; i < segs.length; i++) {
        const pat = route.segments[i];
        if (pat.startsWith("{")) {
          params[pat.slice(1, -1)] = decodeURIComponent(segs[i]);
          rank += "1";
        } else if (pat === segs[i]) rank += "0";
        else {
          ok = false;
          break;
        }
      }
      if (ok && (!best || rank < best.rank)) best = { route, params, rank };
    }
    return best;
  }

  match(method: string, cleanPath: string, ctx: C): Match<C> {
    const segs = cleanPath.split("/").filter(Boolean);
    const found = this.lookup(method, segs, ctx);
    if (found) return { kind: "found", handler: found.route.handler, params: found.params, public: found.route.public };
    const methods = [...new Set(this.routes.map((r) => r.method))].filter((m) => m !== method && this.lookup(m, segs, ctx));
    if (methods.length) return { kind: "not-allowed", allowed: methods.sort() };
    return { kind: "not-found" };
  }
}

export function notFound(rawPath: string): Reply {
  return frameworkError(404, `path ${rawPath} was not found`);
}

export function methodNotAllowed(method: string, allowed: string[]): Reply {
  const reply = frameworkError(405, `method ${method} is not allowed, but [${allowed.join(",")}] are`);
  reply.headers = { ...reply.headers, Allow: allowed.join(",") };
  return reply;
}
