// A failure's text; the server's reason under it, where the server gave one; and under a refused key or
// role, a line that says which of the two it was.
import { errorHint } from "../logic/failure";
import { splitDetail } from "../logic/errorDetail";

// `hint` replaces the line the status would give, where the caller knows better (a refusal of a connect
// that sent no key).
export function ErrorMessage({ text, hint }: { text: string; hint?: string }) {
  if (text === "") return null;
  const { message, detail } = splitDetail(text);
  const line = hint ?? errorHint(message);
  return (
    <>
      <p class="error-message">{message}</p>
      {detail !== undefined && <p class="error-detail">{detail}</p>}
      {line !== undefined && <p class="error-hint">{line}</p>}
    </>
  );
}
