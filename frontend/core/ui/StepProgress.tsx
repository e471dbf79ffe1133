/** The labelled step bar of the multi-step dialogs: steps up to the current one are highlighted. */
export function StepProgress({ labels, step }: { labels: readonly string[]; step: number }) {
  const count = labels.length;
  return (
    <div>
      <ol className="mb-2 flex justify-between text-xs font-medium text-muted-foreground">
        {labels.map((label, index) => (
          <li
            key={label}
            className={index + 1 <= step ? 'text-primary' : undefined}
            aria-current={index + 1 === step ? 'step' : undefined}
          >
            {label}
          </li>
        ))}
      </ol>
      <div
        className="h-1.5 rounded-full bg-muted"
        role="progressbar"
        aria-label="Progress"
        aria-valuetext={`Step ${step} of ${count}`}
        aria-valuenow={step}
        aria-valuemin={1}
        aria-valuemax={count}
      >
        <div className="h-1.5 rounded-full bg-primary transition-all" style={{ width: `${(step / count) * 100}%` }} />
      </div>
    </div>
  );
}
