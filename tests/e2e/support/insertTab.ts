// The Insert tab's elements.
export const insertSel = {
  heading: ".insert-grid .panel-title h2",
  submit: ".insert-grid .panel-title button",
  mode: ".insert-toolbar .mode-group select",
  file: ".insert-toolbar .file-input input",
  fileCaption: ".insert-toolbar .file-input span",
  reset: ".insert-toolbar button.secondary",
  fileName: ".insert-toolbar .file-name",
  // Shown while a chosen file is read and converted.
  progress: ".insert-toolbar .import-progress",
  hint: ".insert-grid p.hint",
  editor: ".insert-grid textarea",
  // The scroll frame of the editor for texts of very many lines.
  frame: ".insert-grid .payload-window",
  error: ".insert-grid .error-message",
  cards: ".insert-result .summary-grid article",
  messages: ".insert-result pre",
  resultSection: ".insert-grid > section:nth-child(2)",
};
