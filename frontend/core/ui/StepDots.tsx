/** Numbered step circles of a multi-step dialog: done steps show a tick, reached ones are filled. */
export function StepDots({ count, step }: { count: number; step: number }) {
  return (
    <ol className="mb-4 flex gap-2" aria-label="Steps">
      {Array.from({ length: count }, (_, i) => i + 1).map((n) => (
        <li
          key={n}
          className={`flex h-7 w-7 items-center justify-center rounded-full border text-xs ${n <= step ? 'bg-primary text-primary-foreground' : ''}`}
        >
          {n < step ? '✓' : n}
        </li>
      ))}
    </ol>
  );
}
