export { cn } from './cn';
export { Button, type ButtonProps } from './Button';
export { Input, Textarea, Label, Field } from './Input';
export { Card, CardHeader, CardTitle, CardDescription, CardContent } from './Card';
export { Dialog } from './Dialog';
export { Spinner } from './Spinner';
export { StepProgress } from './StepProgress';
