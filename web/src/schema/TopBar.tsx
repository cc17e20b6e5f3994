// The workspace's top bar: breadcrumb, title, status pills and (in an extension) the full-page button.
import { memo } from "../panels/memo";
import type { WorkbenchView } from "../view";
import { className, totalPropertyCount } from "../logic/schema";
import { isBrowserExtension, openInFullPage } from "../transport/extension";
import { CollectionIcon } from "./CollectionIcon";

export interface TopBarProps {
  endpointHost: string;
  currentClassName: string | undefined;
  schemaLoaded: boolean;
  connectionError: string;
  totalProperties: number;
}

export function topBarProps(view: WorkbenchView): TopBarProps {
  const { connection, schema } = view;
  return {
    endpointHost: connection.endpointHost,
    currentClassName: schema.currentClass ? className(schema.currentClass) : undefined,
    schemaLoaded: schema.schema !== null,
    connectionError: connection.connectionError,
    totalProperties: totalPropertyCount(schema.classes),
  };
}

export const TopBar = memo(function TopBar(props: TopBarProps) {
  const pill =
    props.connectionError !== ""
      ? { text: "Offline", class: "offline" }
      : props.schemaLoaded
        ? { text: "Connected", class: "online" }
        : { text: "Idle", class: undefined };
  return (
    <header class="top-bar">
      <div class="top-title-wrap">
        <p class="breadcrumb">
          {(props.endpointHost || "localhost") + " / weaviate / " + (props.currentClassName ?? "no class selected")}
        </p>
        <div class="title-row">
          <span class="header-class-icon">
            <CollectionIcon class="schema-icon" />
          </span>
          <h1 class="header-title">{props.currentClassName ?? "Weaviate Connection"}</h1>
        </div>
      </div>
      <div class="status-pills">
        <span class={pill.class}>{pill.text}</span>
        <span>{props.totalProperties + " properties"}</span>
        {isBrowserExtension() && (
          <button type="button" class="expand-btn" title="Open in full page" onClick={openInFullPage}>
            ⤢
          </button>
        )}
      </div>
    </header>
  );
});
