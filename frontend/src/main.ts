import "./style.css";
import { startBootScript } from "./boot/boot";

void startBootScript();
