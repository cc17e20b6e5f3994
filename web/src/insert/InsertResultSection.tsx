// The Result side of the Insert tab: the progress of a batch sent in chunks while it runs, then the last
// submission's error, or its tally and messages, and for a chunked run the objects that failed.
import type { InsertResult } from "../types";
import { cancelledText, count, failureLines, progressText, reportErrorsText, type InsertProgress, type InsertReport } from "../logic/insertReport";
import { SummaryCard } from "../schema/OverviewPanel";
import { ErrorMessage } from "../panels/ErrorMessage";

export interface InsertResultSectionProps {
  result: InsertResult | null;
  error: string;
  progress: InsertProgress | null;
  report: InsertReport | null;
  onCancel(): void;
  onRetryFailed(): void;
}

export function InsertResultSection({ result, error, progress, report, onCancel, onRetryFailed }: InsertResultSectionProps) {
  return (
    <section>
      <h2>Result</h2>
      <ErrorMessage text={error} />
      {progress !== null && <ChunkProgress progress={progress} onCancel={onCancel} />}
      {result === null ? (
        progress === null && <p class="empty-state">Submit a request to see the result.</p>
      ) : (
        <div class="insert-result">
          {report?.cancelled && <p class="insert-cancelled">{cancelledText(report)}</p>}
          <div class="summary-grid">
            <SummaryCard label="Inserted" value={String(result.success)} />
            <SummaryCard label="Failed" value={String(result.failed)} />
            <SummaryCard label="Errors" value={String(result.errors.length)} />
          </div>
          {result.errors.length > 0 ? (
            <pre>{report === null ? result.errors.join("\n") : reportErrorsText(result.errors)}</pre>
          ) : (
            <p class="empty-state">No errors reported.</p>
          )}
          {report !== null && report.failures.length > 0 && <Failures report={report} onRetryFailed={onRetryFailed} />}
        </div>
      )}
    </section>
  );
}

function ChunkProgress({ progress, onCancel }: { progress: InsertProgress; onCancel(): void }) {
  return (
    <div class="insert-run">
      <progress class="insert-progress" max={progress.total} value={progress.done} />
      <span class="insert-progress-text">{progressText(progress)}</span>
      <button type="button" class="secondary insert-cancel" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}

function Failures({ report, onRetryFailed }: { report: InsertReport; onRetryFailed(): void }) {
  const { shown, more } = failureLines(report.failures);
  return (
    <div class="insert-failed-objects">
      <ul class="insert-failures">
        {shown.map((line) => (
          <li key={line}>{line}</li>
        ))}
        {more > 0 && <li class="more">and {count(more)} more</li>}
      </ul>
      <button type="button" class="secondary insert-retry-failed" onClick={onRetryFailed}>
        Retry failed objects
      </button>
    </div>
  );
}
