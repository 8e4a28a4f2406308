import "./style.css";
import { startBootScript } from "./boot";

void startBootScript();
