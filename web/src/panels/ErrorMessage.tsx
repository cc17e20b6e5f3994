// A failure's text; under a refused key or role, a second line that says which of the two it was.
import { errorHint } from "../logic/failure";

export function ErrorMessage({ text }: { text: string }) {
  if (text === "") return null;
  const hint = errorHint(text);
  return (
    <>
      <p class="error-message">{text}</p>
      {hint !== undefined && <p class="error-hint">{hint}</p>}
    </>
  );
}
