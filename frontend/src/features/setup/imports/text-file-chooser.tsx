// A button that opens a hidden file chooser limited to ".json" and hands the chosen file's text
// to the card; it shows the chosen file's name once one is read.

import { FileUp } from "lucide-react";
import { useId, useRef } from "react";
import { Button } from "../../../ui/button";

export interface ChosenFile {
  name: string;
  text: string;
}

export function TextFileChooser({
  label,
  chosenName,
  disabled = false,
  onChosen,
  onReadFailed,
}: {
  label: string;
  chosenName: string;
  disabled?: boolean;
  onChosen: (file: ChosenFile) => void;
  onReadFailed: () => void;
}) {
  const input = useRef<HTMLInputElement>(null);
  const inputId = useId();
  return (
    <>
      <input
        ref={input}
        id={inputId}
        type="file"
        accept=".json"
        className="sr-only"
        tabIndex={-1}
        aria-hidden="true"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file === undefined) return;
          file.text().then(
            (text) => onChosen({ name: file.name, text }),
            () => onReadFailed(),
          );
        }}
      />
      <Button tone="outline" className="w-full justify-start" disabled={disabled} onClick={() => input.current?.click()}>
        <FileUp aria-hidden="true" />
        <span className="truncate">{chosenName === "" ? label : chosenName}</span>
      </Button>
    </>
  );
}
