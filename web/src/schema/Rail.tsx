// The left rail: brand, connection form (connection/ConnectionForm.tsx) and class navigation.
import { memo } from "../panels/memo";
import type { ClassRecord } from "../types";
import type { WorkbenchView } from "../view";
import type { Setter } from "../areaState";
import { logoSource } from "../logic/brand";
import { className, propertyCount } from "../logic/schema";
import { CollectionIcon } from "./CollectionIcon";
import { ConnectionForm, connectionFormProps, inputText, type ConnectionFormProps } from "../connection/ConnectionForm";

interface RailProps {
  form: ConnectionFormProps;
  targetClass: string;
  classSearch: string;
  classes: readonly ClassRecord[];
  visibleClasses: readonly ClassRecord[];
  currentClassName: string | undefined;
  schemaLoaded: boolean;
  connecting: boolean;
  // The classes are the old connection's while another is tried.
  stale: boolean;
  setClassSearch: Setter<string>;
  connect(): void;
  chooseClass(name: string): void;
}

export function railProps(view: WorkbenchView): RailProps {
  const { connection, schema, set, actions } = view;
  return {
    form: connectionFormProps(view),
    targetClass: connection.targetClass,
    classSearch: schema.classSearch,
    classes: schema.classes,
    visibleClasses: schema.visibleClasses,
    currentClassName: schema.currentClass ? className(schema.currentClass) : undefined,
    schemaLoaded: schema.schema !== null,
    connecting: connection.connecting,
    stale: connection.connectingElsewhere,
    setClassSearch: set.schema.setClassSearch,
    connect: actions.connect,
    chooseClass: actions.chooseClass,
  };
}

export function Rail(props: RailProps) {
  return (
    <aside class="left-rail">
      <BrandBlock />
      <ConnectionForm {...props.form} />
      <ClassNav
        classes={props.classes}
        visibleClasses={props.visibleClasses}
        currentClassName={props.currentClassName}
        targetClass={props.targetClass}
        classSearch={props.classSearch}
        schemaLoaded={props.schemaLoaded}
        connecting={props.connecting}
        stale={props.stale}
        setClassSearch={props.setClassSearch}
        connect={props.connect}
        chooseClass={props.chooseClass}
      />
    </aside>
  );
}

function BrandBlock() {
  return (
    <div class="brand-block">
      <img
        class="brand-mark brand-mark-large"
        src={logoSource(typeof window === "undefined" ? undefined : (window as { __KORVANE_LOGO_URI__?: unknown }))}
        alt="Korvane DB logo"
      />
      <div>
        <strong>Korvane DB</strong>
        <p>Vector DB Workbench</p>
      </div>
    </div>
  );
}

interface ClassNavProps {
  classes: readonly ClassRecord[];
  visibleClasses: readonly ClassRecord[];
  currentClassName: string | undefined;
  targetClass: string;
  classSearch: string;
  schemaLoaded: boolean;
  connecting: boolean;
  stale: boolean;
  setClassSearch: Setter<string>;
  connect(): void;
  chooseClass(name: string): void;
}

const ClassNav = memo(function ClassNav(props: ClassNavProps) {
  const note =
    props.classes.length === 0
      ? "Connect to load classes."
      : props.visibleClasses.length === 0
        ? "No classes match your filter."
        : null;
  return (
    <div class="nav-section">
      <div class="nav-heading sidebar-heading">
        <span>
          {"Classes (" + props.classes.length + ")"}
          {props.targetClass !== "" && " • Filtered to: " + props.targetClass}
        </span>
        <button
          type="button"
          class="refresh-chip"
          disabled={props.connecting || !props.schemaLoaded}
          onClick={() => props.connect()}
        >
          ↻
        </button>
      </div>
      <input
        class="class-search"
        type="text"
        value={props.classSearch}
        placeholder="Search classes..."
        onInput={(event) => props.setClassSearch(inputText(event))}
      />
      <div class={props.stale ? "class-tree stale" : "class-tree"} inert={props.stale}>
        {props.visibleClasses.map((cls) => (
          <ClassButton
            key={cls}
            cls={cls}
            active={className(cls) === props.currentClassName}
            chooseClass={props.chooseClass}
          />
        ))}
      </div>
      {note !== null && <p class="muted-note">{note}</p>}
    </div>
  );
});

interface ClassButtonProps {
  cls: ClassRecord;
  active: boolean;
  chooseClass(name: string): void;
}

const ClassButton = memo(function ClassButton({ cls, active, chooseClass }: ClassButtonProps) {
  const name = className(cls);
  return (
    <button type="button" class={active ? "active" : undefined} onClick={() => chooseClass(name)}>
      <span class="collection-icon">
        <CollectionIcon class="schema-icon" />
      </span>
      <span class="class-meta">
        <strong>{name}</strong>
        <small>{propertyCount(cls) + " fields"}</small>
      </span>
    </button>
  );
});
