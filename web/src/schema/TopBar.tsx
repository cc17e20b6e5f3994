// The workspace's top bar: breadcrumb, title, status pills and (in an extension) the full-page button.
import { memo } from "../panels/memo";
import type { WorkbenchView } from "../view";
import { className, totalPropertyCount } from "../logic/schema";
import { isBrowserExtension, openInFullPage } from "../transport/extension";
import { CollectionIcon } from "./CollectionIcon";
import { connectionPill, type PillState } from "../logic/connectionPill";

interface TopBarProps {
  endpointHost: string;
  currentClassName: string | undefined;
  pill: PillState;
  serverVersion: string;
  // The old connection's while another is tried.
  stale: boolean;
  totalProperties: number;
}

export function topBarProps(view: WorkbenchView): TopBarProps {
  const { connection, schema } = view;
  return {
    endpointHost: connection.endpointHost,
    currentClassName: schema.currentClass ? className(schema.currentClass) : undefined,
    pill: connectionPill({
      connecting: connection.connecting,
      connectionError: connection.connectionError,
      connected: schema.schema !== null,
      unreachable: connection.unreachable,
    }),
    serverVersion: connection.serverVersion,
    stale: connection.connectingElsewhere,
    totalProperties: totalPropertyCount(schema.classes),
  };
}

export const TopBar = memo(function TopBar(props: TopBarProps) {
  const { pill } = props;
  return (
    <header class={props.stale ? "top-bar stale" : "top-bar"} inert={props.stale}>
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
        {props.serverVersion !== "" && <p class="server-version">{"Weaviate " + props.serverVersion}</p>}
      </div>
      <div class="status-pills">
        <span class={pill.className || undefined}>{pill.text}</span>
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
