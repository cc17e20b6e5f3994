import { loadHostInvoke } from "./transport/hostInvoke";

// Idle workbench; the connection form, rail and panels grow from here.
export function WorkbenchApp() {
  return (
    <div class="shell" data-state="idle" data-host-loader={typeof loadHostInvoke}>
      <h1>Korvane DB</h1>
    </div>
  );
}
