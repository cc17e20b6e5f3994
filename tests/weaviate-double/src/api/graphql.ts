// POST /v1/graphql: GraphQL errors answer 200; only request-level problems get a 4xx.

import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { JsonValue, goTypeName, toPlain } from "../json/decode.js";
import { T } from "../json/bind.js";
import { GraphQLQueryModel } from "../json/models.js";
import { Reply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";
import { Executor } from "../graphql/execute.js";
import { GraphQLSyntaxError } from "../graphql/lexer.js";
import { parse } from "../graphql/parser.js";
import { GraphQLSchema } from "../graphql/types.js";
import { validate } from "../graphql/validate.js";

type ReadRefusal = (className: string, tenant: string | undefined) => string | null;

export function runGraphql(
  ctx: DoubleContext,
  query: string,
  variables: Record<string, unknown> | undefined,
  operationName: string | undefined,
  readRefusal?: ReadRefusal,
): unknown {
  const schema = new GraphQLSchema(ctx.db);
  let doc;
  try {
    doc = parse(query);
  } catch (e) {
    if (e instanceof GraphQLSyntaxError) return { errors: [{ locations: [e.location], message: e.message, path: null }] };
    throw e;
  }
  const errors = validate(schema, doc, query);
  if (errors.length) return { errors };
  return new Executor(schema, ctx, doc, query, readRefusal).run(variables, operationName);
}

type GraphQLBody = { query?: string; operationName?: string; variables?: JsonValue };

/** The answer to one query, or the request-level problem that Weaviate reports for it. */
function answer(req: DoubleRequest, ctx: DoubleContext, body: GraphQLBody): { ok: true; value: unknown } | { ok: false; message: string } {
  const { query, operationName, variables } = body;
  if (!query) return { ok: false, message: "query cannot be empty" };
  if (variables !== undefined && goTypeName(variables) !== "map[string]interface {}") {
    return { ok: false, message: `variables must be a JSON object, got ${goTypeName(variables)}` };
  }
  if (!new GraphQLSchema(ctx.db).usable) {
    return { ok: false, message: "no graphql provider present, this is most likely because no schema is present. Import a schema first!" };
  }
  const vars = variables === undefined ? undefined : (toPlain(variables) as Record<string, unknown>);
  const readRefusal: ReadRefusal = (collection, tenant) => forbidden(req, ctx, { action: "read_data", collection, tenant });
  return { ok: true, value: runGraphql(ctx, query, vars, operationName || undefined, readRefusal) };
}

/** GraphQL exposes the whole schema, so a user must be able to read every collection; checked before the switch. */
function gate(req: DoubleRequest, ctx: DoubleContext): Reply | null {
  const text = forbidden(req, ctx, { action: "read_collections", collection: "*" });
  if (text === null) return null;
  return errorList(403, `due to GraphQL introspection, this role must have the permission to \`read_collections\` on \`*\` (all) collections: ${text}`);
}

function graphql(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<GraphQLBody>(req, GraphQLQueryModel, true);
  if (!body.ok) return body.reply;
  const refused = gate(req, ctx);
  if (refused) return refused;
  if (!ctx.graphqlEnabled) return errorList(422, "graphql api is disabled");
  const result = answer(req, ctx, body.value ?? {});
  return result.ok ? jsonReply(200, result.value) : errorList(422, result.message);
}

/** POST /v1/graphql/batch: a list of queries, one answer each; request-level problems become errors in place. */
function graphqlBatch(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<Array<GraphQLBody | null>>(req, T.slice(GraphQLQueryModel, "models.GraphQLQueries"), true);
  if (!body.ok) return body.reply;
  const refused = gate(req, ctx);
  if (refused) return refused;
  if (!ctx.graphqlEnabled) return errorList(422, "graphql api is disabled");
  const list = body.value ?? [];
  if (!list.length) return jsonReply(422, {});
  return jsonReply(
    200,
    list.map((q) => {
      const result = answer(req, ctx, q ?? {});
      return result.ok ? result.value : { errors: [{ message: result.message }] };
    }),
  );
}

export function addGraphqlRoutes(router: Router<DoubleContext>): void {
  router.add("POST", "/v1/graphql", graphql).add("POST", "/v1/graphql/batch", graphqlBatch);
}
