// A failure's text; the server's reason under it, where the server gave one; and under a refused key or
// role, a line that says which of the two it was.
import { errorHint } from "../logic/failure";
import { splitDetail } from "../logic/errorDetail";

export function ErrorMessage({ text }: { text: string }) {
  if (text === "") return null;
  const { message, detail } = splitDetail(text);
  const hint = errorHint(message);
  return (
    <>
      <p class="error-message">{message}</p>
      {detail !== undefined && <p class="error-detail">{detail}</p>}
      {hint !== undefined && <p class="error-hint">{hint}</p>}
    </>
  );
}
