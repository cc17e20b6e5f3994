// The Result side of the Insert tab: the last submission's error, or its tally and messages.
import type { InsertResult } from "../../types";
import { SummaryCard } from "../OverviewPanel";
import { ErrorMessage } from "../ErrorMessage";

export interface InsertResultSectionProps {
  result: InsertResult | null;
  error: string;
}

export function InsertResultSection({ result, error }: InsertResultSectionProps) {
  return (
    <section>
      <h2>Result</h2>
      <ErrorMessage text={error} />
      {result === null ? (
        <p class="empty-state">Submit a request to see the result.</p>
      ) : (
        <div class="insert-result">
          <div class="summary-grid">
            <SummaryCard label="Inserted" value={String(result.success)} />
            <SummaryCard label="Failed" value={String(result.failed)} />
            <SummaryCard label="Errors" value={String(result.errors.length)} />
          </div>
          {result.errors.length > 0 ? <pre>{result.errors.join("\n")}</pre> : <p class="empty-state">No errors reported.</p>}
        </div>
      )}
    </section>
  );
}
