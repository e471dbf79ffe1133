import { useEffect, useState } from 'react';
import { fieldErrors, requireSuccess } from '@/core/api';
import { useMutation } from '@/core/lib/useMutation';
import { Dialog } from '@/core/ui';
import { ErrorBanner, FieldMessages } from '@/core/ui/Feedback';
import { LogoChooser, PortfolioFormStep, StepFooter } from './PortfolioFormSteps';
import {
  CREATE_DEFAULTS,
  isStepValid,
  withNameChange,
  type Portfolio,
  type PortfolioField,
  type PortfolioForm,
} from './portfolioForm';
import { portfoliosApi, readPortfolio } from './api';
import { StepProgress } from '@/core/ui/StepProgress';

const STEP_LABELS = ['Business', 'Contact', 'Address', 'Settings'];
const DEFAULT_FAILURE = 'Failed to create portfolio. Please try again.';

export default function PortfolioCreateDialog({
  open,
  onOpenChange,
  onCreated,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Called with the new portfolio; without one in the reply, the host reloads its list. */
  onCreated: (portfolio: Portfolio | undefined) => void;
}) {
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<PortfolioForm>(CREATE_DEFAULTS);
  const [file, setFile] = useState<File | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [fields, setFields] = useState<Record<string, string>>({});
  const saving = useMutation(async () => requireSuccess(await portfoliosApi.create(form, file), DEFAULT_FAILURE), [], {
    errorMessage: DEFAULT_FAILURE,
  });
  const busy = saving.pending;
  const { reset: resetSaving } = saving;

  // Every opening starts at the first step with empty fields: a cancelled create leaves nothing behind.
  useEffect(() => {
    if (!open) return;
    setStep(1);
    setForm(CREATE_DEFAULTS);
    setFile(null);
    setError(null);
    setFields({});
    resetSaving();
  }, [open, resetSaving]);

  const valid = isStepValid(form, step, 'create');

  const change = (field: PortfolioField, value: string) =>
    setForm((previous) => (field === 'name' ? withNameChange(previous, value) : { ...previous, [field]: value }));

  const submit = async () => {
    if (!valid) {
      setError('Please fill in all required fields.');
      return;
    }
    setError(null);
    const result = await saving.run();
    if (!result.ok) {
      setFields(fieldErrors(result.error));
      return;
    }
    onCreated(readPortfolio(result.value));
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !busy && onOpenChange(next)} title="Create New Portfolio" className="max-w-2xl">
      <div className="space-y-5">
        <StepProgress labels={STEP_LABELS} step={step} />
        <PortfolioFormStep
          step={step}
          form={form}
          onChange={change}
          requireRegistrationDate
          logo={<LogoChooser file={file} onFile={setFile} onError={setError} />}
        />
        <ErrorBanner message={error ?? saving.error} />
        <FieldMessages errors={fields} />
        <StepFooter
          step={step}
          busy={busy}
          valid={valid}
          nextLabel="Next Step"
          submitLabel="Create Portfolio"
          busyLabel="Creating Portfolio..."
          onStep={setStep}
          onError={setError}
          onCancel={() => onOpenChange(false)}
          onSubmit={submit}
        />
      </div>
    </Dialog>
  );
}
