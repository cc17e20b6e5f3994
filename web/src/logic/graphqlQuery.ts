// The ready Get query that the GraphQL editor starts with for a class.
import type { ClassRecord } from "../types";
import { className, propertiesOf } from "./schema";

const PROPERTY_LINES = 5;

export function buildDefaultGraphqlQuery(cls: ClassRecord): string {
  const names = propertiesOf(cls)
    .slice(0, PROPERTY_LINES)
    .map((property) => String(property.name));
  const selection = names.length > 0 ? names : ["_additional { id }"];
  return [
    "{",
    "  Get {",
    "    " + className(cls) + "(limit: 5) {",
    ...selection.map((line) => "      " + line),
    "      _additional {",
    "        id",
    "        distance",
    "      }",
    "    }",
    "  }",
    "}",
  ].join("\n");
}
