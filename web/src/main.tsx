import { render } from "preact";
import "./styles.css";
import { WorkbenchApp } from "./WorkbenchApp";

render(<WorkbenchApp />, document.getElementById("root")!);
