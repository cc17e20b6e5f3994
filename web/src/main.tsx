import { render } from "preact";
import { WorkbenchApp } from "./WorkbenchApp";

render(<WorkbenchApp />, document.getElementById("root")!);
