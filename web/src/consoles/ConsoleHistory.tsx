// A console's history: its runs, newest first; choosing one puts its text back without running it.
import { runTime, runTitle, type GraphqlRun, type RestRun } from "../logic/consoleHistory";

export function ConsoleHistory<Run extends RestRun | GraphqlRun>(props: { runs: readonly Run[]; choose(run: Run): void }) {
  if (props.runs.length === 0) return null;
  return (
    <section class="console-history-section">
      <h3>History</h3>
      <ol class="console-history">
        {props.runs.map((run) => (
          <li key={run.at + runTitle(run)}>
            <button type="button" class="history-item" onClick={() => props.choose(run)}>
              <span class="history-title">{runTitle(run)}</span>
              <span class="history-status">{run.status}</span>
              <time>{runTime(run.at)}</time>
            </button>
          </li>
        ))}
      </ol>
    </section>
  );
}
