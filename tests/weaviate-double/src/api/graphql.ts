// POST /v1/graphql: GraphQL errors answer 200; only request-level problems get a 4xx.

import { DoubleContext } from "../context.js";
import { JsonValue, goTypeName, toPlain } from "../json/decode.js";
import { GraphQLQueryModel } from "../json/models.js";
import { Reply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";
import { Executor } from "../graphql/execute.js";
import { GraphQLSyntaxError } from "../graphql/lexer.js";
import { parse } from "../graphql/parser.js";
import { GraphQLSchema } from "../graphql/types.js";
import { validate } from "../graphql/validate.js";

export function runGraphql(ctx: DoubleContext, query: string, variables: Record<string, unknown> | undefined, operationName: string | undefined): unknown {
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
  return new Executor(schema, ctx, doc, query).run(variables, operationName);
}

function graphql(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<{ query?: string; operationName?: string; variables?: JsonValue }>(req, GraphQLQueryModel, true);
  if (!body.ok) return body.reply;
  if (!ctx.graphqlEnabled) return errorList(422, "graphql api is disabled");
  const { query, operationName, variables } = body.value ?? {};
  if (!query) return errorList(422, "query cannot be empty");
  if (variables !== undefined && goTypeName(variables) !== "map[string]interface {}") {
    return errorList(422, `variables must be a JSON object, got ${goTypeName(variables)}`);
  }
  if (!new GraphQLSchema(ctx.db).usable) {
    return errorList(422, "no graphql provider present, this is most likely because no schema is present. Import a schema first!");
  }
  const vars = variables === undefined ? undefined : (toPlain(variables) as Record<string, unknown>);
  return jsonReply(200, runGraphql(ctx, query, vars, operationName || undefined));
}

export function addGraphqlRoutes(router: Router<DoubleContext>): void {
  router.add("POST", "/v1/graphql", graphql);
}
